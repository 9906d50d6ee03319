// --record FILE: every event that reaches the input system's queues (touches, keys, pad buttons,
// the stick's presses, the mouse wheel's turns with the pointer where they happened, the autopilot's fingers, a replayed script's own events), written as an
// --input script whose lines are timed by the frame whose input step applies them. Replayed with the
// same seed on a copy of the same starting data, the game sees the same events in the same frames.
//
// Each frame's lines go out in one write and are flushed at once, so a run killed at any moment
// leaves whole lines that replay the run up to that frame. Engine-internal.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/input.h"

namespace rb {

class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    // Creates (or empties) the file and writes `header` (comment lines, each ending in a newline).
    // False with "cannot record ... to PATH: why" in *error when the file cannot take it.
    bool Open(const std::string& path, const std::string& header, std::string* error);
    // Closes the file; what was noted after the last input step was never applied and is dropped.
    // False with the reason in *error when the last bytes did not reach it.
    bool Close(std::string* error);
    bool isOpen() const { return file_ != nullptr; }
    const std::string& path() const { return path_; }

    // Events as they join the queues. Positions are bottom-left screen pixels, as queued.
    // A pad key's line names its pad from pad 1 on (pad 0 is what a line naming none means).
    void NoteKey(KeyCode key, bool down, int pad = -1);
    void NoteTouch(int id, TouchPhase phase, Vector2 position);
    void NoteWheel(Vector2 position, Vector2 notches);
    // The input step of `frame`: what was noted since the last one goes out as lines of this frame,
    // its touches written from the top of a screen `screenHeight` pixels high. False, with the file
    // closed and the reason in *error, when the file stopped taking lines.
    bool Flush(long frame, int screenHeight, std::string* error);
    // Forgets what was noted and not yet written (the world was wiped).
    void Drop() { pending_.clear(); }

private:
    struct Noted {
        bool isKey;
        KeyCode key;
        bool down;
        int touchId;
        TouchPhase phase;
        Vector2 position;
        int pad = -1;
        bool isWheel = false;
        Vector2 notches;  // a wheel's turn: y away from the player, x to the right
    };
    void Line(long frame, int screenHeight, const Noted& n);
    // An event a script cannot say, or not exactly, is marked in the file by a comment; the log
    // says so once a recording.
    void Mark(const std::string& note);

    std::vector<Noted> pending_;
    std::FILE* file_ = nullptr;
    std::string path_;
    std::string text_;  // the frame's lines, written at once
    bool warned_ = false;
};

}  // namespace rb
