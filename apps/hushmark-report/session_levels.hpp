// How many levels the transform had that marked each accepted picture.
// The log does not say, and at odd sizes the noise a pair of coefficients
// adds depends on it (the marked rectangle's edge rows and columns fall in
// other bands of a deeper transform), as does the whole top-left block of
// orientation 4 at every size. The playlist the session ran says it.
//
// hushmark runs in its experiment folder and reads its playlist there
// (playlist2.txt, or the file its command line names), as it reads the
// pictures; the report finds the playlist where it finds the pictures: among
// the files of the experiment folder that read as a playlist (hushmark's
// own reader). A playlist fits a session when its curve is the session's and
// it holds every picture and subband the session accepted. An entry whose
// fitting playlists give one number of levels gets it; one that none fits,
// or whose fitting playlists disagree, gets none, and its noise amplitude
// is left empty with a line that says why.
#pragma once

#include <vector>

#include "hushmark-report/log_reader.hpp"

namespace hushmark_report {

// The levels of each entry of `set` (indexed as set.entries), 0 where they
// are not known; a problem for each session that no playlist fits, and for
// each entry on whose levels the fitting playlists disagree.
std::vector<int> marking_levels(const LogSet &set, std::vector<Problem> &problems);

}  // namespace hushmark_report
