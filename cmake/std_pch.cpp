// The owner of the libraries' precompiled standard headers (CMakeLists.txt): a target needs a
// source of its own for its header to be compiled with it.
