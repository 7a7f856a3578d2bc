/*
 * Turns an entry of the kernel table into callables that share one signature, whatever argument
 * list the kernel itself takes. The flags of the entry steer this: relaxation is looked at first,
 * then absorption, and an entry with neither runs as diffraction, while implicit picks between the
 * two schemes of the last two families. goldenRoutes lists the kernel's own routine and then its
 * forced paths; plainRoute gives the plain path alone. Parameters arrive as one array and are
 * handed on by position, so their order there must match the kernel's argument order.
 */
#include "tests/golden/golden_kernels.h"

#include "absorption/absorption_paths.h"
#include "core/kernels.h"
#include "diffraction/diffraction_paths.h"
#include "relaxation/relaxation_paths.h"

namespace beamstep::golden {

// New kernels go at the end: the generators draw every case from one
// stream, kernel after kernel, so the cases of the earlier ones stay as they are.
const GoldenKernel goldenKernels[5] = {
    {"absorptionImplicitStep", true, true, 3},
    {"absorptionCrankNicolsonStep", true, false, 3},
    {"diffractionImplicitStep", false, true, 4},
    {"diffractionCrankNicolsonStep", false, false, 4},
    {"relaxationStep", false, false, 5, true},
};

// The result points into goldenKernels itself, so two lookups of one name give the same address
// and callers may compare kernels by pointer. The match is exact, and an unknown name gives null,
// which the caller must check.
const GoldenKernel* findGoldenKernel(const std::string& name) {
    for (const GoldenKernel& kernel : goldenKernels)
        if (name == kernel.name) return &kernel;
    return nullptr;
}

namespace {

// The kernels take sizes and scalars by address; r and c are the lambda's own copies, so those
// addresses hold for the length of the call.
GoldenRun relaxationOn(RelaxationPath path) {
    return [path](std::int32_t r, std::int32_t c, const double* p, double* f) {
        relaxationStepOn(path, &r, &c, &p[0], &p[1], &p[2], &p[3], &p[4], f);
    };
}

GoldenRun routineOf(const GoldenKernel& kernel) {
    if (kernel.relaxation)
        return [](std::int32_t r, std::int32_t c, const double* p, double* f) {
            relaxationStep(&r, &c, &p[0], &p[1], &p[2], &p[3], &p[4], f);
        };
    using Absorption = void (*)(const std::int32_t*, const std::int32_t*, const double*, const double*, const double*, double*);
    using Diffraction = void (*)(const std::int32_t*, const std::int32_t*, const double*, const double*, const double*,
                                 const double*, double*);
    // Both routines of a family have the same signature, so the flag is resolved to a function
    // pointer once, here. The lambda captures that pointer and not the kernel, so the run does not
    // depend on the entry afterwards.
    if (kernel.absorption) {
        const Absorption routine = kernel.implicit ? absorptionImplicitStep : absorptionCrankNicolsonStep;
        return [routine](std::int32_t rowCount, std::int32_t colCount, const double* parameters, double* field) {
            routine(&rowCount, &colCount, &parameters[0], &parameters[1], &parameters[2], field);
        };
    }
    const Diffraction routine = kernel.implicit ? diffractionImplicitStep : diffractionCrankNicolsonStep;
    return [routine](std::int32_t rowCount, std::int32_t colCount, const double* parameters, double* field) {
        routine(&rowCount, &colCount, &parameters[0], &parameters[1], &parameters[2], &parameters[3], field);
    };
}

// With the default place the size of the field decides where the sweep is kept; goldenRoutes
// passes SweepPlace::field to force the other storage on fields of any size.
GoldenRun absorptionOn(AbsorptionPath path, const GoldenKernel& kernel, SweepPlace place = SweepPlace::bySize) {
    const AbsorptionScheme scheme = kernel.implicit ? AbsorptionScheme::implicit : AbsorptionScheme::crankNicolson;
    return [path, scheme, place](std::int32_t rowCount, std::int32_t colCount, const double* parameters,
                                 double* field) {
        absorptionStepOn(path, scheme, place, &rowCount, &colCount, &parameters[0], &parameters[1], &parameters[2],
                         field);
    };
}

GoldenRun diffractionOn(DiffractionPath path, const GoldenKernel& kernel) {
    const DiffractionScheme scheme = kernel.implicit ? DiffractionScheme::implicit : DiffractionScheme::crankNicolson;
    return [path, scheme](std::int32_t rowCount, std::int32_t colCount, const double* parameters, double* field) {
        diffractionStepOn(path, scheme, &rowCount, &colCount, &parameters[0], &parameters[1], &parameters[2],
                          &parameters[3], field);
    };
}

}  // namespace

// Names must be unique within one kernel and made of letters, digits and underscores: the vector
// test finds a route again by its name and builds the test's name from it.
std::vector<GoldenRoute> goldenRoutes(const GoldenKernel& kernel) {
    std::vector<GoldenRoute> routes{{"routine", routineOf(kernel)}};
    // This test has to come first: relaxationStep's entry has absorption false, so it would
    // otherwise fall through to the diffraction paths, which read four parameters and not its
    // five.
    if (kernel.relaxation) {
        const std::pair<const char*, RelaxationPath> paths[] = {
            {"plain", RelaxationPath::plain}, {"lanes128", RelaxationPath::lanes128}, {"lanes256", RelaxationPath::lanes256}};
        for (const auto& [name, path] : paths)
            if (relaxationPathAvailable(path)) routes.push_back({name, relaxationOn(path)});
    } else if (kernel.absorption) {
        const std::pair<const char*, AbsorptionPath> paths[] = {
            {"plain", AbsorptionPath::plain}, {"lanes128", AbsorptionPath::lanes128}, {"lanes256", AbsorptionPath::lanes256}};
        for (const auto& [name, path] : paths)
            if (absorptionPathAvailable(path)) routes.push_back({name, absorptionOn(path, kernel)});
        // The lanes paths keep the sweep of tall fields in the field itself:
        // forced here, on the small fields of the file.
        const std::pair<const char*, AbsorptionPath> keptInField[] = {
            {"lanes128_sweep_in_field", AbsorptionPath::lanes128},
            {"lanes256_sweep_in_field", AbsorptionPath::lanes256}};
        for (const auto& [name, path] : keptInField)
            if (absorptionPathAvailable(path)) routes.push_back({name, absorptionOn(path, kernel, SweepPlace::field)});
    } else {
        // These three are added without asking whether they are available, unlike the lanes paths
        // above, so a diffraction kernel has four routes on every machine.
        routes.push_back({"plain", diffractionOn(DiffractionPath::plain, kernel)});
        routes.push_back({"fused", diffractionOn(DiffractionPath::fused, kernel)});
        routes.push_back({"staged", diffractionOn(DiffractionPath::staged, kernel)});
    }
    return routes;
}

// Gives the same run as the "plain" entry of goldenRoutes, without building the list.
GoldenRun plainRoute(const GoldenKernel& kernel) {
    if (kernel.relaxation) return relaxationOn(RelaxationPath::plain);
    return kernel.absorption ? absorptionOn(AbsorptionPath::plain, kernel) : diffractionOn(DiffractionPath::plain, kernel);
}

}  // namespace beamstep::golden
