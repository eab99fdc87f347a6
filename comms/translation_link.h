#pragma once
// The link to a translation server on this computer. A caller names the language of a text
// (SetSpeechSourceLanguage, which says whether it needs translating at all), then asks for its
// translation into the player's own language (TranslateText) with a callback; the request goes to
// the server as a fixed record and the reply, matched by its request number, reaches the callback
// from PollTranslationReplies. While the link is not connected nothing is sent and every text stays
// as it came.
//
// Request (little-endian): u32 request number; u32 source language word; u32 target language word;
// UTF-16 text and a zero unit. A language word is four bytes: the language's number in the language
// table (0 without a code), 0, the code's third letter, 0.
// Reply (little-endian): u32 request number; 8 bytes not read; UTF-16 text up to a zero unit, the
// whole reply at most 1024 bytes.
//
// The connection goes to the address the settings name, which must be this computer's loopback
// address; it is made without blocking the main loop and tried again every few seconds while the
// link is enabled and down.

#include <cstdint>
#include <string>

#include "net/net_socket.h"

// The link's socket: one send per request, one read of at most 1024 bytes per poll.
class CTranslationSocket : public CNetSocket {
public:
    static constexpr size_t kReceiveSize = 1024;
    // Bytes the server has not taken yet are kept up to this many; a send beyond them fails.
    static constexpr size_t kMostUnsent = 64 * 1024;
    // Starts a connection to the IPv4 address (host order) and port without waiting for it; false
    // when it failed at once. `pending` tells whether it is still under way.
    bool Open(uint32_t address, int port, bool& pending);
    // Sends the bytes whole (what the socket does not take at once waits for the next poll); false
    // (and the error recorded) when the socket failed.
    bool Send(const uint8_t* bytes, size_t length);
    // One read into the socket's buffer: the byte count, 0 when nothing came (or the peer left,
    // LastError then says so).
    size_t Receive();
    // Writes what waited after a short send; false when the socket failed.
    bool FlushPending();
    const uint8_t* Buffer() const { return m_buffer; }
    int LastError() const { return m_error; }
    bool PeerClosed() const { return m_peerClosed; }
    void Reset() override;

private:
    uint8_t m_buffer[kReceiveSize] = {};
    std::string m_unsent;
    int m_error = 0;
    bool m_peerClosed = false;
};

// ---- Settings (read before the start) ----
void EnableTranslationLink();
// Host order, the first of the four numbers in the top byte.
void SetTranslationServerAddress(uint32_t address);
void SetTranslationServerPort(int port);
void SetTranslationEngineName(const char* name);
// At most 15 characters are kept.
void SetTranslationNfwMarker(const char* text);
// The first character of each.
void SetTranslationGlossaries(const char* text);
void SetTranslationDocumentType(const char* text);
// Takes the translation settings of vh.cfg (address, port, engine and its three values).
void ApplyTranslationSettings();

// Once per start (later calls do nothing): when enabled, refuses an address that is not this
// computer's with a message box, else starts connecting.
void StartTranslationLink();
// At exit: closes the link and forgets the language; the requests that never got a reply go.
void StopTranslationLink();
// The language code sent in outgoing speech and used as the translation target (3 letters).
void SetSpeechLanguage(const char* code);
const std::string& GetSpeechLanguage();

// Names the language of the next text to translate. False for an empty language and for one whose
// first two letters are the player's own (in any case): such a text needs no translation.
bool SetSpeechSourceLanguage(const char* language);
// The answer: (user data, serial, speaker's name or null, translated text).
using TranslationCallback = void (*)(void* userData, uint32_t serial, const char16_t* name, const char16_t* text);
// Sends a translation request for the text (with the speaker's name, when given, to be handed back);
// its request number, or -1 when nothing was sent (no link, no source language, the player's own, or
// the send failed). A request made while translation is automatic, whose caller shows nothing until
// the reply, gets its own text back through the callback when no reply will come: the link went
// down, the server did not answer in time, or newer requests pushed it out.
int TranslateText(
    const char16_t* name, const char16_t* text, TranslationCallback callback, void* userData, uint32_t serial);
// After every window message and once per pass of the main loop: advances the connection and
// delivers the replies that have arrived whole.
void PollTranslationReplies();
// True while connected; starts a connection attempt when there is none (never blocks).
bool ConnectTranslationServer();
// A window that closes takes its pending requests' callbacks with it.
void CancelTranslationRequests(const void* userData);

// ---- For tests ----
int PendingTranslationRequests();
// Back to the state before the start: not started, not enabled, the settings at their defaults.
void ResetTranslationLinkForTest();
