// The gateway fuzzer's choice of module (fuzz/module_choice.h) against the
// record of what every committed corpus input reached before the module
// registry (fuzz/gateway_corpus_modules.txt): the mapping of the committed
// corpus must never move, inputs committed later begin with the escape byte,
// and every in-place module of the registry must be reachable.
#include "fuzz/module_choice.h"
#include "tests/host/host.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using beamstep::fuzz::chooseModule;
using beamstep::fuzz::FuzzInput;

const std::filesystem::path sourceDir = BEAMSTEP_SOURCE_DIR;

std::string moduleReached(const std::vector<std::uint8_t>& bytes) {
    FuzzInput input(bytes.data(), bytes.size());
    const beamstep::fuzz::ModuleChoice choice = chooseModule(input);
    return choice.nonlinearStep ? "nonlinear_step" : beamstep::host::moduleName(choice.module);
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzModuleChoice, EveryCommittedInputReachesTheModuleOnRecord) {
    std::map<std::string, std::string> recorded;
    std::ifstream table(sourceDir / "fuzz" / "gateway_corpus_modules.txt");
    ASSERT_TRUE(table) << "fuzz/gateway_corpus_modules.txt is missing";
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string file, module;
        fields >> file >> module;
        recorded[file] = module;
    }
    std::set<std::string> seen;
    for (const auto& entry : std::filesystem::directory_iterator(sourceDir / "fuzz" / "corpus" / "gateway")) {
        const std::string file = entry.path().filename().string();
        seen.insert(file);
        const std::vector<std::uint8_t> bytes = readBytes(entry.path());
        const bool escaped = !bytes.empty() && bytes[0] == beamstep::fuzz::escapeByte;
        const auto found = recorded.find(file);
        if (found == recorded.end()) {
            // Inputs committed since the record name their module through the escape byte, which never moves.
            EXPECT_TRUE(escaped) << file << ": a committed input with no recorded module; record it in "
                                 << "fuzz/gateway_corpus_modules.txt or begin it with the escape byte";
            continue;
        }
        EXPECT_EQ(moduleReached(bytes), found->second) << file;
        EXPECT_FALSE(escaped) << file << " is recorded but begins with the escape byte, which no recorded input uses";
    }
    for (const auto& [file, module] : recorded) EXPECT_EQ(seen.count(file), 1u) << file << " is recorded but not in the corpus";
    EXPECT_GT(seen.size(), 0u);
}

TEST(FuzzModuleChoice, TheEscapeByteReachesEveryInPlaceModuleInRegistryOrder) {
    for (std::size_t i = 0; i < std::size(beamstep::host::allModules); ++i) {
        const std::vector<std::uint8_t> bytes = {beamstep::fuzz::escapeByte, static_cast<std::uint8_t>(i)};
        EXPECT_EQ(moduleReached(bytes), beamstep::host::moduleName(beamstep::host::allModules[i])) << i;
    }
}

}  // namespace
