// Runs one kernel routine directly, without any host, on a field read from a
// file, so that the Octave tests can compare the module's bits with the
// kernel's. Usage: beamstep_reference_step <Module> <input> <output>
//   input:  int32 rowCount, int32 colCount, 4 doubles (the module's real
//           parameters in order, unused ones last), uint64 n, n doubles (field)
//   output: the n doubles of the field after the step
// Native byte order: writer and reader run on the same machine.
#include "tests/support/module_kernels.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

template <class T>
bool read(std::ifstream& in, T* values, std::size_t count) {
    return static_cast<bool>(in.read(reinterpret_cast<char*>(values), static_cast<std::streamsize>(count * sizeof(T))));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: beamstep_reference_step <in-place module> <input> <output>\n";
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::int32_t sizes[2];
    double reals[4];
    std::uint64_t count = 0;
    if (!read(in, sizes, 2) || !read(in, reals, 4) || !read(in, &count, 1)) {
        std::cerr << "cannot read the header of " << argv[2] << "\n";
        return 2;
    }
    std::vector<double> field(count);
    if (!read(in, field.data(), field.size())) {
        std::cerr << "cannot read " << count << " field values from " << argv[2] << "\n";
        return 2;
    }
    if (std::uint64_t(sizes[0] > 0 ? sizes[0] : 0) * std::uint64_t(sizes[1] > 0 ? sizes[1] : 0) > count) {
        std::cerr << "field smaller than rowCount*colCount\n";
        return 2;
    }

    const beamstep::testing::ModuleKernel* kernel = beamstep::testing::findModuleKernel(argv[1]);
    if (kernel == nullptr) {
        std::cerr << "unknown module " << argv[1] << "\n";
        return 2;
    }
    kernel->run(&sizes[0], &sizes[1], reals, field.data());

    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(field.data()), static_cast<std::streamsize>(field.size() * sizeof(double)));
    return out ? 0 : 1;
}
