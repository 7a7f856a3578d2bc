// Which module a gateway fuzz input drives, from its first byte (and, after
// the escape byte, its second). The mapping of the committed corpus is
// fixed: every input of fuzz/corpus/gateway reaches the module it always
// reached (fuzz/gateway_corpus_modules.txt records it; a test holds it):
//   252, 253, 254           nonlinear_step
//   escapeByte (250), then i the in-place module i % count, in the registry's order
//   any other byte b        the first four in-place modules, by b % 4
// No committed input begins with the escape byte, so the modules added after
// the first four are reached through it without moving any committed input.
#pragma once

#include "fuzz/fuzz_input.h"
#include "tests/host/host.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace beamstep::fuzz {

inline constexpr std::uint8_t escapeByte = 250;

// The four modules of the first corpus, in the order of its byte % 4.
inline constexpr host::Module firstFourModules[] = {host::Module::Orberok, host::Module::Orbetane,
                                                   host::Module::Mullotane, host::Module::Mullrok};

struct ModuleChoice {
    bool nonlinearStep = false;  // nonlinear_step, with the layout of its own fuzz target
    host::Module module = host::Module::Orberok;  // otherwise this in-place module
};

// Takes the byte (or two) that choose the module.
inline ModuleChoice chooseModule(FuzzInput& input) {
    const std::uint8_t moduleByte = input.take<std::uint8_t>();
    ModuleChoice choice;
    if (moduleByte >= 252 && moduleByte <= 254) {
        choice.nonlinearStep = true;
    } else if (moduleByte == escapeByte) {
        const std::uint8_t index = input.take<std::uint8_t>();
        choice.module = host::allModules[index % std::size(host::allModules)];
    } else {
        choice.module = firstFourModules[moduleByte % 4];
    }
    return choice;
}

}  // namespace beamstep::fuzz
