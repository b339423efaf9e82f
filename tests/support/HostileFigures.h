#pragma once

namespace kivo::test {

// Text another program may leave where a stored event keeps a figure: no number, no finite one, a
// negative one, or one past anything the monitor records (a share, a spike's length, a rule's
// threshold, a rule's hold).
inline const char* const kHostileFigures[] = {"NaN",   "nan", "abc",  "",    "1e308", "-1e308",
                                              "1e999", "inf", "-inf", "-50", "1e10"};

}  // namespace kivo::test
