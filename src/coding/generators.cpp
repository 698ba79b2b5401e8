// Generators of five classic rate-1/2 codes, output 0 then output 1.
#include "zu/convcode.h"

extern "C" {
const int zu_cc_generators_conv_code_1[2] = {2, 3};     // octal 2, 3
const int zu_cc_generators_conv_code_2[2] = {5, 7};     // octal 5, 7
const int zu_cc_generators_conv_code_3[2] = {13, 15};   // octal 15, 17
const int zu_cc_generators_conv_code_4[2] = {19, 27};   // octal 23, 33
const int zu_cc_generators_conv_code_6[2] = {91, 121};  // octal 133, 171
}
