#include "testkit/datakit/social_art.h"

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/datakit/canvas.h"
#include "testkit/datakit/string_table_writer.h"

namespace datakit {

namespace {

    const uint16_t kWoodDark = Rgb5(6, 4, 2);
    const uint16_t kWood = Rgb5(12, 8, 4);
    const uint16_t kBrass = Rgb5(26, 21, 8);
    const uint16_t kParchment = Rgb5(27, 25, 19);
    const uint16_t kInk = Rgb5(2, 2, 3);
    const uint16_t kSteel = Rgb5(14, 15, 17);
    const uint16_t kSteelLight = Rgb5(22, 23, 25);
    const uint16_t kRed = Rgb5(26, 4, 3);

    // A square button with a picture drawn by `mark` on it, in its normal, hover and pressed looks.
    template <typename Mark>
    void PutSquareButtons(IdxMulPair& gumps, int normal, int hover, int pressed, int size, Mark mark)
    {
        const struct {
            int id;
            uint16_t face;
        } looks[] = { { normal, kSteel }, { hover, kSteelLight }, { pressed, Rgb5(9, 10, 12) } };
        for (const auto& look : looks) {
            Canvas c(size, size, look.face);
            c.Outline(0, kWoodDark);
            mark(c);
            PutCanvas(gumps, look.id, c);
        }
    }

    void Cross(Canvas& c, uint16_t colour)
    {
        for (int i = 4; i < c.width - 4; ++i) {
            c.Set(i, i, colour);
            c.Set(c.width - 1 - i, i, colour);
        }
    }

    void Labelled(IdxMulPair& gumps, int id, int w, int h, uint16_t face, const std::u16string& label, int shift)
    {
        Canvas c(w, h, face);
        c.Outline(0, kWoodDark);
        c.Outline(1, shift ? kWoodDark : kBrass);
        c.LabelCentred(label, kParchment, shift);
        PutCanvas(gumps, id, c);
    }

} // namespace

void AddChatArt(IdxMulPair& gumps)
{
    // The minimised conversation: a speech bubble; the activity mark: a red dot at its corner.
    Canvas icon(kChatIconWidth, kChatIconHeight);
    icon.Fill(2, 2, kChatIconWidth - 2, kChatIconHeight - 10, kParchment);
    icon.OutlineBox(2, 2, kChatIconWidth - 2, kChatIconHeight - 10, kWoodDark);
    for (int i = 0; i < 8; ++i)
        icon.Fill(12, kChatIconHeight - 10 + i, 20 - i, kChatIconHeight - 9 + i, kParchment);
    icon.Label(u"Chat", 12, 10, kInk);
    PutCanvas(gumps, 2642, icon);
    Canvas mark(kChatIconWidth, kChatIconHeight);
    mark.Disc(kChatIconWidth - 9, 9, 7, kRed);
    PutCanvas(gumps, 2643, mark);

    Canvas grip(12, 12);
    for (int i = 0; i < 12; i += 3)
        for (int j = 11 - i; j < 12; ++j)
            grip.Set(j, i, kBrass), grip.Set(i, j, kBrass);
    grip.Fill(8, 8, 12, 12, kBrass);
    PutCanvas(gumps, 2703, grip);

    PutSquareButtons(gumps, 2708, 2708, 2709, kChatButtonSize, [](Canvas& c) { Cross(c, kInk); });
    PutSquareButtons(gumps, 2710, 2710, 2711, kChatButtonSize, [](Canvas& c) { c.Fill(4, 10, 12, 12, kInk); });
    Labelled(gumps, 2714, kChatOkWidth, kChatOkHeight, kWood, u"OK", 0);
    Labelled(gumps, 2715, kChatOkWidth, kChatOkHeight, Rgb5(9, 6, 3), u"OK", 1);
}

void AddPartyArt(IdxMulPair& gumps)
{
    const int s = kPartyButtonSize;
    // Tell: a speech arrow.
    PutSquareButtons(gumps, 4029, 4030, 4031, s, [](Canvas& c) {
        for (int i = 0; i < 6; ++i)
            c.Fill(6 + i, 4 + i, 7 + i, c.height - 4 - i, kInk);
    });
    // Kick: a red cross.
    PutSquareButtons(gumps, 4017, 4018, 4019, s, [](Canvas& c) { Cross(c, kRed); });
    // Leave: a door.
    PutSquareButtons(gumps, 4014, 4015, 4016, s, [](Canvas& c) {
        c.OutlineBox(5, 3, 15, 17, kInk);
        c.Set(12, 10, kInk);
    });
    // Invite: a plus; its hover look (4009) doubles as the ticked loot box.
    PutSquareButtons(gumps, 4008, 4009, 4010, s, [](Canvas& c) {
        c.Fill(9, 4, 11, 16, kInk);
        c.Fill(4, 9, 16, 11, kInk);
    });
    Canvas box(s, s, kParchment);
    box.Outline(0, kWoodDark);
    box.Outline(1, kWood);
    PutCanvas(gumps, 4002, box);
    // Close: 249 normal, 247 hover, 248 pressed. Art 249 is also the notices' OK button, so all three
    // say OK.
    Labelled(gumps, 249, 60, 24, kWood, u"OK", 0);
    Labelled(gumps, 247, 60, 24, Rgb5(16, 11, 5), u"OK", 0);
    Labelled(gumps, 248, 60, 24, Rgb5(9, 6, 3), u"OK", 1);
}

std::vector<std::u16string> DemoChatStrings()
{
    std::vector<std::u16string> t(102);
    t[0] = u"New conference...";
    t[1] = u"(no conference)";
    t[2] = u"Commands";
    // The command menu's labels (3 to 14, 8 and 13 unused) and their commands (68, 71, ...).
    t[3] = u"Private message";
    t[4] = u"Show my name";
    t[5] = u"Who is here";
    t[6] = u"About a user";
    t[7] = u"Ignore a user";
    t[9] = u"Stop ignoring";
    t[10] = u"Hide my name";
    t[11] = u"Kick a user";
    t[12] = u"Set the topic";
    t[14] = u"Leave the conference";
    t[16] = u"Choose the name others see in the chat.";
    t[17] = u"Name:";
    t[18] = u"Open a new conference.";
    t[19] = u"Name:";
    t[20] = u"Password:";
    // System lines: command + 20.
    const char16_t* const notices[] = {
        u"You are already in %1.", // 1
        u"%1 is full.", // 2
        u"%1 has left the conference.", // 3
        u"There is no conference called %1.", // 4
        u"%1 is not in the chat.", // 5
        u"%1 needs a password.", // 6
        u"The password for %1 is wrong.", // 7
        u"%1 has joined the conference.", // 8
        u"%1 is now a moderator.", // 9
        u"%1 is no longer a moderator.", // 10
        u"%1 may speak.", // 11
        u"%1 may not speak.", // 12
        u"%1 has been kicked out.", // 13
        u"You are ignoring %1.", // 14
        u"You are no longer ignoring %1.", // 15
        u"%1 has set the topic: %2", // 16
        u"The conference was renamed %1.", // 17
        u"%1 does not take private messages.", // 18
        u"%1 is away: %2", // 19
        u"Your name is shown.", // 20
        u"Your name is hidden.", // 21
    };
    for (size_t i = 0; i < std::size(notices); ++i)
        t[21 + i] = notices[i];
    for (int command = 22; command <= 36; ++command)
        t[20 + static_cast<size_t>(command)] = u"Chat notice: %1 %2";
    t[57] = u"%1: %2"; // 37, a conference line
    t[58] = u"* %1 %2"; // 38, an action
    t[59] = u"%1 (private): %2"; // 39, a private message
    t[60] = u"%1"; // 40, a notice in the shard's own words
    t[61] = u"%1 %2"; // 41
    // The typed command words (65 to 89 give b to z, 92 and 93 z, 90 A); each ends with a blank
    // (an argument follows) or with "$" (none does).
    const char16_t* const words[] = { u"/join ", u"/conference ", u"/password ", u"/msg ", u"/act ", u"/emote ",
        u"/showname$", u"/unignore ", u"/hidename$", u"/op ", u"/kick ", u"/topic ", u"/deop ", u"/mute ", u"/unmute ",
        u"/ignore ", u"/voice ", u"/novoice ", u"/whois ", u"/who$", u"/leave$", u"/allowprivate$", u"/blockprivate$",
        u"/ban ", u"/list$" };
    for (size_t i = 0; i < std::size(words); ++i)
        t[65 + i] = words[i];
    t[90] = u"/away ";
    t[92] = u"/rooms$";
    t[93] = u"/channels$";
    t[94] = u"Welcome to the chat. The menus at the top open the conferences and the commands.";
    t[95] = u"You have joined %1.";
    // The argument dialogs of the command rows that need one, in row order.
    t[96] = u"Send a private message to whom?";
    t[97] = u"About which user?";
    t[98] = u"Ignore which user?";
    t[99] = u"Stop ignoring which user?";
    t[100] = u"Kick which user?";
    t[101] = u"The conference's new topic:";
    return t;
}

void WriteChatStringTable(const InstallFolder& folder)
{
    StringTableContent table;
    table.code = "enu";
    table.name = "chat";
    table.charSize = 2;
    table.texts = DemoChatStrings();
    std::filesystem::create_directories(folder.PathOf("language"));
    folder.Write("language/chat.enu", BuildStringTableFile(table));
}

} // namespace datakit
