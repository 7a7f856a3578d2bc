// a*b - c, compiled with the kernels' floating-point flags. With the operands
// taken at run time, 0.1*10 - 1 is exactly 0 when the product is rounded
// first, and 2^-54 when the build fuses it into one multiply-add.
double contractionProbe(double a, double b, double c) { return a * b - c; }
