#pragma once
// `zembrick texts --check`: holds the text table to its field list and the
// labels of the main scene to their texts. Prints one line per problem,
// "LANG field screen: what", and returns 1 when there is one.
//
// A text is a problem when it is missing or empty in a language, when its
// colour markup would show as tags, when a placeholder its user fills is
// missing, or when, shaped with the real fonts at 480x800, it does not fit
// the rectangle of a label that shows it (after the label's best fit): too
// wide, lines that overflow its height, or a word cut in two.
#include <string>

int RunTextsCheck(const std::string& contentDir);
