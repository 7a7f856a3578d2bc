// The host interface that the gateways use, as our own test host provides it
// (see host.h): an opaque mxArray, the accessors the checks and the binding
// call, and the error call. The real hosts' headers take this file's place
// when a module is built for MATLAB or Octave.
#pragma once

#include <cstddef>

struct mxArray;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;
typedef enum { mxUNKNOWN_CLASS = 0, mxDOUBLE_CLASS = 6 } mxClassID;

extern "C" {

// The first element of the array's data (real part), or null when it has none.
void* mxGetData(const mxArray* array);
double* mxGetPr(const mxArray* array);

std::size_t mxGetNumberOfElements(const mxArray* array);
bool mxIsDouble(const mxArray* array);
bool mxIsInt32(const mxArray* array);
bool mxIsComplex(const mxArray* array);
bool mxIsSparse(const mxArray* array);
const char* mxGetClassName(const mxArray* array);

// The recorded shape (a module that returns an array of its input's shape reads it).
std::size_t mxGetM(const mxArray* array);
std::size_t mxGetN(const mxArray* array);
std::size_t mxGetNumberOfDimensions(const mxArray* array);

// Arrays a module creates: its outputs, which the host takes over when they
// are left in plhs, and anything it releases itself.
mxArray* mxCreateUninitNumericMatrix(std::size_t m, std::size_t n, mxClassID classId, mxComplexity complexity);
void mxDestroyArray(mxArray* array);

// Raises a host error and does not return.
[[noreturn]] void mexErrMsgIdAndTxt(const char* identifier, const char* format, ...);
}
