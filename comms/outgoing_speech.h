#pragma once
// What the player says, as the speech request 0xAD: through the spam limiter, keyword-coded when
// the speech keyword table (speech.mul) matches, emotes wrapped in asterisks; and the help
// request 0x9B.
//
// 0xAD: byte type; u16 hue; u16 font; 4 bytes language (three letters and a NUL); then either
// the plain form (UTF-16 big-endian text and a zero unit) or, with type OR 0xC0, the keyword form
// (a block of 12-bit values packed big-endian, two in three bytes: the count k and the k keyword
// ids in ascending order; then the text as UTF-8 and a zero byte).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Says a line through the spam limiter: sent at once while the counter is below SpamLimit (the
// counter then grows by the characters of the line), else queued with a notice. The text is
// taken up to its terminator or `length` units, whichever comes first.
void SpeakText(const char16_t* text, int length, int mode);
void SpeakTextA(const char* text, int length, int mode);

// Builds and sends 0xAD at once, without the limiter. Trailing blanks are not sent; an emote
// (mode 2) goes out plain as "*text*" in the emote hue and font; any other mode is keyword-coded
// when a keyword matches. Nothing is sent without a connection.
void SendSpeechMessage(const char16_t* text, int length, int mode);
// Each byte becomes the code unit of the same value.
void SendSpeechMessageA(const char* text, int length, int mode);

// Sends the keyword-coded 0xAD when any keyword of the table matches the line. Returns the number
// of 12-bit values sent (the count and the ids), 0 when nothing matched and nothing was sent.
int EncodeSpeechKeywords(const char16_t* text, int length, int mode);
// The ids of the table's keywords that match a line already lower-cased (A to Z), sorted and
// without repeats. Ids that do not fit 12 bits cannot be sent and are left out.
std::vector<uint16_t> MatchSpeechKeywords(std::string_view lowerLine);
// True when the keyword without its first and last character occurs in the line as a whole word:
// after the line start, a white space or a punctuation character, and before the line end, a
// white space or a punctuation character.
bool MatchKeywordAsWord(std::string_view line, std::string_view keyword);
// The keyword block for the ids: (12 x (k + 1) + 7) / 8 bytes.
std::vector<uint8_t> PackSpeechKeywordBlock(const std::vector<uint16_t>& ids);
// UTF-8 of `count` code units, one to three bytes each (a surrogate unit gets its own three-byte
// form). With a buffer (room for 3 x count + 1 bytes) the bytes and a zero byte are written.
// Returns the number of bytes without the zero byte.
size_t EncodeSpeechUtf8(char* buffer, const char16_t* text, size_t count);

// Sends the help request 0x9B: byte 0 and an empty 256-byte text field.
void SendHelpRequest();
