#pragma once
// Effect sequences: between the server's "start recording" and "play n times" (message 0x7B), the
// effects, positional sounds and mobile animations it orders become the steps of a sequence
// instead of happening. The sequence then plays its steps one after another, each effect or
// animation step waiting until what it started has ended (sounds do not wait), the whole list as
// many times as asked. Several sequences may play at once; one records at a time.

#include <cstdint>
#include <vector>

#include "world/effects/missile_gump.h"

class CMobile;

// Step types: 0 to 6 the plain effects, 9 to 15 the hued ones (the same order), 7 an animation,
// 8 a positional sound.
enum EffectStepType : int {
    kStepFixedAtLocation = 0,
    kStepFixedOnMobile = 1,
    kStepLightning = 2,
    kStepMovingLocToLoc = 3,
    kStepMovingLocToObj = 4,
    kStepMovingObjToLoc = 5,
    kStepMovingObjToObj = 6,
    kStepAnimation = 7,
    kStepSound = 8,
    kStepHuedOffset = 9,
};

// One recorded step. Mobiles are kept by serial (0 for none) and looked up when the step plays,
// so a mobile that has left the world meanwhile is seen as missing.
struct EffectStep {
    int type = 0;
    uint32_t sourceSerial = 0;
    uint32_t targetSerial = 0;
    uint16_t graphic = 0;
    EffectLocation source;
    EffectLocation target;
    uint8_t speed = 0;
    uint8_t duration = 0;
    uint8_t reverse = 0;
    uint8_t pingPong = 0;
    uint8_t fixedDirection = 0;
    uint8_t explode = 0;
    uint32_t hue = 0;
    uint32_t renderMode = 0;
    // Animation: action, frame count, frame delay, repeat count, reverse, bounce.
    uint16_t animation[6] = {};
    // Sound: its id; the place is `source`.
    uint16_t sound = 0;
};

// A recording takes at most this many steps; further ones are dropped with an error line, so a
// server that never ends its recording cannot make the client hold an endless list.
inline constexpr size_t kMaxSequenceSteps = 1024;

class CEffectSequence {
public:
    CEffectSequence();
    // Unhooks every effect and mobile still waiting for it.
    virtual ~CEffectSequence();
    CEffectSequence(const CEffectSequence&) = delete;
    CEffectSequence& operator=(const CEffectSequence&) = delete;

    // Appends a step (false, and nothing kept, when the list is full).
    bool AddStep(const EffectStep& step);
    // Runs one step: an effect or an animation makes the sequence wait for its end; a sound, or a
    // step whose mobile is gone, moves on at once.
    void PlayStep(size_t step);
    // The step that waited has finished: the next one plays, or the next pass, or the sequence ends
    // (and deletes itself). Safe to call from inside a step: the walk is iterative, never nested.
    void Advance();

    const std::vector<EffectStep>& Steps() const { return m_steps; }
    size_t CurrentStep() const { return m_current; }
    uint8_t PlaysLeft() const { return m_playsLeft; }

private:
    friend void ApplySequenceMessage(uint8_t value);
    friend void ShutdownEffectSequences();
    // What Advance queues: the move to the next step.
    void MoveOn();
    // Moves every due sequence on, one after another, until none is due.
    static void DrainDue();

    std::vector<EffectStep> m_steps;
    size_t m_current = 0;
    uint8_t m_playsLeft = 0;
};

// The sequence being recorded, or null while recording is off.
CEffectSequence* GetRecordingSequence();
// Message 0x7B's value: 0 starts a recording ("already sequencing!" while one records); any other
// value ends it and plays it that many times ("not sequencing!" while none records).
void ApplySequenceMessage(uint8_t value);
// The end of an animation the server ordered: the sequence waiting for it moves on. Installed as
// the animated objects' end step by the client's wiring.
void ReleaseMobileSequence(CMobile* mobile);
// Sequences that exist now, recording or playing (tests read it).
int CountEffectSequences();
// Ends every sequence, the recording included, without playing further steps: at exit (before
// the gump list goes) and in tests.
void ShutdownEffectSequences();
// The session ended: a recording the server left open is dropped and recording is off, so the next
// session plays its effects, sounds and deaths rather than recording them.
void ResetEffectSequenceRecorder();
