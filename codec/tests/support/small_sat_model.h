// Test support: a small ACIS model in SAT text (a body with one face), for
// tests that need modeler data of any kind.
#pragma once

namespace kestrand::testing {

inline constexpr const char* kSmallSatModel =
    "700 0 1 0\n"
    "@8 kestrand @8 ACIS 7.0 @24 Thu Jan 01 00:00:00 2023\n"
    "1 9.9999999999999995e-007 1e-010\n"
    "body $-1 -1 $-1 $1 $-1 $-1 #\n"
    "lump $-1 -1 $-1 $-1 $2 $0 #\n"
    "shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #\n"
    "face $-1 -1 $-1 $-1 $-1 $2 $-1 $-1 forward double out #\n"
    "point $-1 -1 $-1 1 2 3 #\n"
    "End-of-ACIS-data\n";

}  // namespace kestrand::testing
