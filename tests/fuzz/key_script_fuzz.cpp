// The key script (TALQ_KEYS) on any text, and a parsed script played into a
// machine: the program's waits take the keys one by one, timed keys arriving
// on the machine clock.
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "sim/pc/key_script.h"
#include "sim/pc/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<sim::ScriptedKey> keys;
    std::string error;
    if (!sim::ParseKeyScript(text, &keys, &error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    for (const sim::ScriptedKey& key : keys) {
        FUZZ_CHECK(!key.token.empty());
        const std::string name = key.timed ? key.token.substr(key.token.find(':') + 1) : key.token;
        FUZZ_CHECK(sim::KeyStrokeFromName(name).has_value());
    }

    sim::Machine machine{sim::MachineConfig()};
    sim::KeyScript script(keys);
    script.Attach(machine);
    size_t read = 0;
    try {
        // Each wait takes one key; a key typed into a full buffer is lost, as
        // on the PC, so fewer may arrive.
        while (read <= keys.size()) {
            machine.KeyRead();
            ++read;
        }
        FUZZ_CHECK(!"more keys read than the script holds");
    } catch (const sim::KeysExhausted&) {
    }
    FUZZ_CHECK(read <= keys.size());
    return 0;
}
