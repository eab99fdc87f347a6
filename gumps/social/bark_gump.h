#pragma once
// Overhead texts ("barks"): short-lived top-level gumps of text over a world object, or on the system
// line at the lower left of the game area when they have no owner. CBarkGump draws 8-bit text in an
// ASCII font; CUnicodeBarkGump draws UTF-16 text in the bark font with a one-pixel outline. The barks
// of one owner form a chain, newest first; a new bark pushes the older ones up. Every bark writes its
// journal line when it is made.

#include <cstdint>
#include <string>

#include "app/narrow_string.h"
#include "app/wide_string.h"
#include "gump/gump.h"

class CStaticItem;

class CBarkGump : public CGump {
public:
    // Creates, places, draws and links a bark and puts it at the front of the top-level list. An
    // owner that lies in a container whose window is not open gets no bark (see Shown()). With an
    // anchor window (the paperdoll's labels, a worn item's label) the bark stands on that window
    // where it was last pressed, moves with it and closes with it; an owner in a container is
    // anchored to the window that shows it.
    CBarkGump(CStaticItem* owner, const char* text, uint16_t hue, int font, int keepFlag, CGump* anchor = nullptr);
    // Unlinks the bark from its chain and re-lays the owner's remaining barks.
    ~CBarkGump() override;

    // 1 for an 8-bit text, 0 for a UTF-16 text (the saved copies of the world model choose by it).
    virtual int IsAsciiBark() const { return 1; }
    int GetKind() const { return IsAsciiBark(); }
    bool GetKeepFlag() const { return m_keep != 0; }
    CStaticItem* GetOwner() const { return m_owner; }
    // The chain: the older neighbour (toward the first bark) and the newer one.
    CBarkGump* GetNextBark() const { return m_older; }
    CBarkGump* GetNewerBark() const { return m_newer; }
    const CNarrowString& GetText() const { return m_text; }
    uint16_t GetHue() const { return m_hue; }
    int GetFont() const { return m_font; }
    const std::string& GetLanguage() const { return m_language; }
    uint32_t GetCreationTime() const { return m_startTime; }
    uint32_t GetDuration() const { return static_cast<uint32_t>(m_lifetime); }
    int32_t GetStackedX() const { return m_stackedX; }
    int32_t GetStackedY() const { return m_stackedY; }
    // False for a bark that was refused a place (its owner lies in a closed container): it is in no
    // list and the creator deletes it.
    bool Shown() const { return m_shown; }
    // A restored text keeps the time it was first shown, so it leaves when it would have.
    void SetTimes(uint32_t startTime, uint32_t lifetime);
    // True once more than the lifetime has passed since the start (unsigned millisecond difference).
    bool HasExpired(uint32_t now) const;

    // Trims the chain of `bark` to the area and re-lays it (newest lowest).
    static void RestackBarks(CBarkGump* bark);
    // Moves the bark with its owner (not the player's own barks, not those in containers).
    virtual void FollowOwner();
    // True when a bark-kind gump in front of this one overlaps it.
    bool OverlapsOtherBark() const;
    // Draws the text again over the bitmap in the hue, clipped to the rectangle (local pixels).
    virtual void RenderText(int hue, const GumpRect& rect);

    void Draw(const GumpRect& clip) override;
    void OnLeftButtonDown(int px, int py) override;
    void OnLeftButtonUp(int px, int py) override;
    void OnRightButtonUp(int px, int py) override;
    void OnMouseMove(int px, int py) override;
    void OnMouseLeave() override;
    void OnMouseTick() override;
    bool IsWorldAnchored() const override;
    // The window the bark stands on; null for a bark in the world.
    CGump* AttachedToGump() const override;
    bool IsClosable() const override { return false; }
    bool IsBarkGump() const override { return true; }

protected:
    // The bark part alone: no text, no owner, keep flag 0, the current speech language. Used by the
    // UTF-16 bark, which does its own creation steps.
    struct ConstructBase { };
    explicit CBarkGump(ConstructBase);
    // Creation steps after the journal line: link, anchor, measure, clamp, draw, push the older
    // barks up, re-lay, lifetime and the top-level list. The measure step and the picture are the
    // subclass's; `systemLineRise` is how far above the game area's bottom an ownerless bark sits.
    void Place(int wrapWidth, int systemLineRise);
    // The bark's text measured wrapped at the width (an empty text as one space).
    virtual void MeasureText(int wrapWidth, int& width, int& height);
    void OnSingleClick();
    bool InContainer() const;
    bool Interactive() const;

    CStaticItem* m_owner = nullptr;
    CBarkGump* m_older = nullptr;
    CBarkGump* m_newer = nullptr;
    uint32_t m_startTime = 0;
    int32_t m_lifetime = 0;
    int32_t m_anchorX = 0;
    int32_t m_anchorY = 0;
    int32_t m_stackedX = 0;
    int32_t m_stackedY = 0;
    int32_t m_keep = 0;
    int32_t m_held = 0;
    int32_t m_buttonDown = 0;
    uint32_t m_pressTime = 0;
    int32_t m_clickStage = 0;
    CNarrowString m_text;
    uint16_t m_hue = 0;
    uint16_t m_font = 0;
    std::string m_language;
    int32_t m_wrapWidth = 0;
    // Made under the "You see: " journal prefix: over an item it stands where the view was pressed.
    bool m_youSee = false;
    bool m_shown = false;
    // The window the bark stands on (screen coordinates, kept on the screen, not following the
    // owner through the world). Only the container and the paperdoll windows anchor barks, and both
    // close theirs as they go.
    CGump* m_anchorGump = nullptr;
    bool m_onGump = false;
};

class CUnicodeBarkGump : public CBarkGump {
public:
    // The language is three letters; none means "enu".
    CUnicodeBarkGump(CStaticItem* owner, const char16_t* text, uint16_t hue, int font, const char* language);
    ~CUnicodeBarkGump() override = default;

    int IsAsciiBark() const override { return 0; }
    const CWideString& GetWideText() const { return m_wideText; }
    void RenderText(int hue, const GumpRect& rect) override;

protected:
    void MeasureText(int wrapWidth, int& width, int& height) override;

private:
    CWideString m_wideText;
};

// Creates an 8-bit or UTF-16 bark and hands it back, or null when it could not be placed (an owner
// in a closed container); the journal line is written either way.
CBarkGump* CreateBark(
    CStaticItem* owner, const char* text, uint16_t hue, int font, int keepFlag, CGump* anchor = nullptr);
class CUnicodeBarkGump;
CUnicodeBarkGump* CreateUnicodeBark(
    CStaticItem* owner, const char16_t* text, uint16_t hue, int font, const char* language);

// A bark for no object (it joins the system-line chain) centred in the game view: the death fade's
// text.
CBarkGump* ShowCentredBark(const char* text, int font, int hue);

// One-pixel outline in `colour` around the non-zero pixels of a 16-bit bitmap.
void OutlineTextBitmap(uint16_t* pixels, int width, int height, uint16_t colour);
// The bark's 50 % blend of rows: non-zero source pixels are blended with the destination and keep
// their lowest bit set. Steps are in pixels.
void BlendRows50(
    int rows, int width, uint16_t* destination, const uint16_t* source, int destinationStep, int sourceStep);

// Deletes every overhead text of an object.
void DeleteOverheadTexts(CStaticItem* owner);
// The ownerless texts of the system line, newest first.
CBarkGump* SystemLineTexts();
// Deletes the system line's texts (at exit).
void DeleteSystemLineTexts();
// The per-frame expiry: every bark whose lifetime has passed at `now` is deleted.
void CloseExpiredBarks(uint32_t now);
// After the view moved: every bark follows its owner, then each owned chain is re-laid.
void RelayoutBarks();

// The translation link's answer: a bark over the object with the translated text.
void OnBarkTranslated(void* userData, uint32_t serial, const char16_t* name, const char16_t* text);
