#include "support/bench.h"

#include "app/entry.h"
#include "platform/console.h"
#include "support/key_input.h"

namespace test {

BenchMachine& Bench::Boot(const sim::MachineConfig& config, const sim::MachineOptions& options) {
    Discard();
    machine = std::make_unique<BenchMachine>(config, options);
    machine->pictureScreens = options_.pictureScreens;
    platform::Install(machine.get());
    app = std::make_unique<CTalq>();
    if (options_.appMemory == AppMemory::Allocated) {
        EXPECT_TRUE(AllocateAppMemory());
    }
    Booted();
    return *machine;
}

bool Bench::AllocateAppMemory() {
    const bool allocated = app->AllocateBuffers(CAta::kReadBufferBytes, CAta::kWriteBufferBytes) && app->AllocateDriveRecords();
    records = app->records;
    return allocated;
}

void Bench::Discard() {
    // A command written where no drive stands is in no command list a test
    // reads (no device took it, so the trace has no entry): the test fails
    // unless it cleared the list after checking it.
    if (machine && !machine->unansweredCommands.empty()) {
        const auto& [position, opcode] = machine->unansweredCommands.front();
        ADD_FAILURE() << "command " << std::hex << int(opcode) << std::dec << " written to position "
                      << position << ", where no drive stands";
    }
    app.reset();  // gives its memory back while its machine is installed
    records = nullptr;
    platform::Install(nullptr);
    script.reset();
    machine.reset();
}

void Bench::TypeAhead(const std::string& names) { PushKeys(*machine, names); }

void Bench::Keys(const std::string& names) { AttachKeyScript(*machine, names, &script); }

int Bench::RunProgram(const std::vector<std::string>& args) {
    std::vector<std::string> words = {"talq"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    try {
        return TalqMain(*app, static_cast<int>(words.size()), argv.data());
    } catch (const sim::MachineExit& exit) {
        return exit.status;
    } catch (const sim::KeysExhausted&) {
        return kStillWaiting;
    }
}

void Bench::ExpectNoProtocolViolations() {
    const std::vector<std::string> violations = machine->ProtocolViolations();
    EXPECT_TRUE(violations.empty()) << violations.front();
}

std::string Bench::Text(int column, int row, int length) const {
    return Screen::Current().Text(column, row, length);
}

uint8_t Bench::Attr(int column, int row) const { return platform::console::PeekAttribute(column, row); }

}  // namespace test
