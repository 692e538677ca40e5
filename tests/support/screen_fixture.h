// The bench for the screen and keyboard tests: a machine without drives and
// a blank screen in light gray on black, with a picture of the screen at
// every pause and every key read, so that tests can check animations step
// by step and dialogs after every key.
#pragma once

#include "support/bench.h"

namespace test {

class ScreenFixture : public Bench {
protected:
    ScreenFixture() : Bench({.appMemory = AppMemory::Left, .pictureScreens = true}) {}
    void SetUp() override { Start(); }
    // A fresh machine with a blank screen; a table's rows call it again,
    // each to start anew.
    virtual void Start();

    // Fills the screen with a pattern of characters and attributes that no
    // drawing operation produces, so that any cell changed shows.
    void PaintPattern();
};

}  // namespace test
