// The tall absorption cases of golden_digests.txt, generated on x86-64 by the
// plain path, must come out bit for bit on every platform: through each
// kernel routine and with every path this build and CPU have forced, which
// on these shapes solve chunks early, keep a sweep array or keep the sweep
// in the field. Each field is made again from its seed; the output's digest
// must be the file's (the fields hold no NaN, so there is no payload to
// allow for).
#include "tests/golden/golden_digests.h"
#include "tests/golden/golden_kernels.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern const char* const goldenDigestLines[];
extern const std::size_t goldenDigestLinesCount;

namespace beamstep::golden {
namespace {

std::vector<GoldenDigest> loadDigests() {
    std::vector<GoldenDigest> digests;
    for (std::size_t i = 0; i < goldenDigestLinesCount; ++i) {
        std::istringstream in(goldenDigestLines[i]);
        std::string word;
        GoldenDigest d;
        std::string seed;
        std::string digest;
        in >> word >> d.kernel >> d.rowCount >> d.colCount;
        EXPECT_EQ(word, "digest") << goldenDigestLines[i];
        std::vector<double> parameters;
        for (int parameter = 0; parameter < 3; ++parameter) {
            std::string bits;
            in >> bits;
            d.parameters.push_back(fromBits(std::stoull(bits, nullptr, 16)));
        }
        in >> seed >> digest;
        EXPECT_TRUE(in) << goldenDigestLines[i];
        d.seed = std::stoull(seed, nullptr, 16);
        d.digest = std::stoull(digest, nullptr, 16);
        digests.push_back(d);
    }
    return digests;
}

TEST(GoldenDigests, TallFieldsReproduceBitForBitOnEveryRoute) {
    const std::vector<GoldenDigest> digests = loadDigests();
    EXPECT_EQ(digests.size(), 2 * std::size(digestShapes));
    for (const GoldenDigest& d : digests) {
        const GoldenKernel* kernel = findGoldenKernel(d.kernel);
        ASSERT_NE(kernel, nullptr) << d.kernel;
        for (const GoldenRoute& route : goldenRoutes(*kernel)) {
            std::vector<double> field = digestField(d.rowCount, d.colCount, d.seed);
            route.run(d.rowCount, d.colCount, d.parameters.data(), field.data());
            EXPECT_EQ(digestOf(field), d.digest)
                << d.kernel << " " << d.rowCount << " x " << d.colCount << " c from " << d.parameters[0] << ", "
                << d.parameters[1] << ", " << d.parameters[2] << " on " << route.name;
        }
    }
}

}  // namespace
}  // namespace beamstep::golden
