// The bench for tests that drive the simulated PC through its ports and
// services: no machine until the test boots one, and no memory taken for an
// application object.
#pragma once

#include "support/bench.h"

namespace test {

class SimFixture : public Bench {
protected:
    SimFixture() : Bench({.appMemory = AppMemory::Left}) {}
    void SetUp() override {}
};

}  // namespace test
