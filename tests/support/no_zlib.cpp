// The library named libz.so.1 that has none of zlib's functions: what a program opening zlib
// finds on a system where it cannot be used.
extern "C" int viewerTestsNoZlib() { return 0; }
