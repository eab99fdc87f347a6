#include "platform/ffmpeg_library.h"

#include "platform/shared_library.h"

namespace platform::ffmpeg {

namespace {

    // The versioned names the build's development packages point at (CMake reads them).
    enum Library { AvUtil, SwResample, SwScale, AvCodec, AvFormat, kLibraries };
    // In the order they depend on each other, so that the first one missing is the one named.
    const char* const kSonames[kLibraries] = {
        VH_LIBAVUTIL_SONAME,
        VH_LIBSWRESAMPLE_SONAME,
        VH_LIBSWSCALE_SONAME,
        VH_LIBAVCODEC_SONAME,
        VH_LIBAVFORMAT_SONAME,
    };

    LibraryLookup g_lookup;
    // Filled by the first lookup that finds everything, and never changed after, so that what holds
    // a decoder may read it from any thread.
    Functions g_functions;
    bool g_filled = false;

    bool Resolve(Functions& out, std::string& error)
    {
        void* handles[kLibraries] = {};
        for (int i = 0; i < kLibraries; ++i)
            if (!(handles[i] = OpenSharedLibrary(kSonames[i], error)))
                return false;
        Functions found;
#define VH_FFMPEG_RESOLVE(library, name)                                                                               \
    found.name = reinterpret_cast<decltype(&::name)>(FindLibrarySymbol(handles[library], kSonames[library], #name, error)); \
    if (!found.name)                                                                                                   \
        return false;
        VH_FFMPEG_FUNCTIONS(VH_FFMPEG_RESOLVE)
#undef VH_FFMPEG_RESOLVE
        out = found;
        return true;
    }

} // namespace

const Functions* Load(std::string& error)
{
    const bool found = g_lookup.Run(
        [](std::string& why) {
            Functions found;
            if (!Resolve(found, why))
                return false;
            if (!g_filled) {
                g_functions = found;
                g_filled = true;
            }
            return true;
        },
        error);
    return found ? &g_functions : nullptr;
}

const Functions& Api() { return g_functions; }

} // namespace platform::ffmpeg
