/*
 * Turns a set's name into a filled DriveBehaviour through the table kSets, which the lookup and
 * the name list both walk, so a new row reaches both.
 */
#include "sim/drive/drive_behaviour.h"

namespace sim {
namespace {

DriveBehaviour Late() {
    // Starts from the member defaults, which are the classic set; a changed default therefore
    // changes this set too.
    DriveBehaviour late;
    late.errorStatus = 0x41;
    late.beyondCapacity = BeyondCapacity::Abort;
    late.senseKeptAfterRead = false;
    return late;
}

DriveBehaviour Qemu() {
    DriveBehaviour qemu;
    qemu.errorStatus = 0x41;
    // Frees only READ VERIFY and SEEK from the range check; commands that move sectors follow
    // overTheEnd first.
    qemu.beyondCapacity = BeyondCapacity::Unchecked;
    qemu.overTheEnd = OverTheEnd::Partial;
    qemu.resetSelectsDevice0 = false;
    qemu.readVerifyReadsMedia = false;
    qemu.dataWithoutDrq = 0x0000;
    qemu.bufferCommands = false;
    qemu.vendorCommands = false;
    qemu.signatureDevice = 0xA0;
    qemu.resetMs = 0;
    qemu.emptyPosition = EmptyPosition::Own;
    qemu.addressPastBlock = true;
    return qemu;
}

struct NamedBehaviour {
    const char* name;
    DriveBehaviour (*make)();
};

constexpr NamedBehaviour kSets[] = {
    {"classic", [] { return DriveBehaviour{}; }},
    {"late", Late},
    {"qemu", Qemu},
};

}  // namespace

// The match is exact, case included; without one, *behaviour keeps its old value.
bool BehaviourFromName(const std::string& name, DriveBehaviour* behaviour) {
    for (const NamedBehaviour& set : kSets) {
        if (name == set.name) {
            *behaviour = set.make();
            return true;
        }
    }
    return false;
}

std::string BehaviourNameList() {
    std::string list;
    for (const NamedBehaviour& set : kSets) {
        if (!list.empty()) list += ", ";
        list += set.name;
    }
    return list;
}

}  // namespace sim
