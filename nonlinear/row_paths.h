// The seam between nonlinear_step.cpp and the vector paths in rows_128.cpp
// and rows_256.cpp: one call's columns and the work arrays of a tile, and
// the plan's pass over the field.
#pragma once

#include <cstddef>

namespace beamstep {

struct RowColumns {
    std::ptrdiff_t rowCount, colCount;  // rowCount >= 3
    long long substeps;
    double lambda, h;
    bool concave;
    const double* input;
    double* output;    // input itself, or not overlapping it
    // A tile's work arrays, nonlinearTileRows + 8 doubles each: its rows of
    // the first stage, slopes and fluxes; and, in place, the few rows a tile
    // holds back for the next one (8 doubles).
    double* heldBack;
    double* firstStage;
    double* slopes;
    double* fluxes;
};

void advanceColumnsRows128(const RowColumns& columns);
void advanceColumnsRows256(const RowColumns& columns);

// The plan's one pass over the field: max |p|, and whether every value is finite.
struct FieldScan {
    double largest;
    bool finite;
};

FieldScan scanFieldRows128(const double* field, std::ptrdiff_t count);
FieldScan scanFieldRows256(const double* field, std::ptrdiff_t count);

}  // namespace beamstep
