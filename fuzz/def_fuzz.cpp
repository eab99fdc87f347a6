// Feeds hostile text to every remap-table reader: .def lines in each form, bodyconv.def, Equipconv.def and
// mobtypes.txt, then asks the loaded tables the questions the client asks them.
#include <cstdint>
#include <string_view>

#include "app/report.h"
#include "data/body_conversion.h"
#include "data/def_table.h"
#include "data/mob_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    SetReportEcho(false);
    std::string_view text(reinterpret_cast<const char*>(bytes), size);

    CDefTable plain;
    plain.LoadText(text);
    GetBodyConvTable().Clear();
    GetBodyConvTable().LoadText(text);
    CDefTable body;
    body.LoadText(text);
    body.SetForm(DefTableForm::Body);
    EquipConvTable equipment;
    equipment.LoadText(text);
    CMobTypeTable types;
    types.LoadText(text);

    // Unsigned so that adding up large ids wraps instead of overflowing.
    volatile unsigned sink = 0;
    for (int id : { -1, 0, 1, 5, 100, 400, 2047, 2048, 16384, 65535, 65536 }) {
        sink = sink + static_cast<unsigned>(plain.PickAlternative(id, static_cast<uint32_t>(id)))
            + static_cast<unsigned>(body.PickAlternative(id, 0));
        sink = sink + (body.IsBodyRemapped(id) ? 1u : 0u) + static_cast<unsigned>(GetBodyConvTable().Get(id, id & 7));
        sink = sink + static_cast<unsigned>(types.GetType(id)) + (types.IsHumanLike(id) ? 1u : 0u)
            + (types.IsCreatureLike(id) ? 1u : 0u);
        if (const EquipConvEntry* entry = equipment.Find(id, id))
            sink = sink + static_cast<unsigned>(entry->gump);
    }
    GetBodyConvTable().Clear();
    return 0;
}
