// What an exit status of TALQ means, for the screen the TALQ kernel shows
// once the program has returned: on a bare PC there is no DOS to hand the
// status to, so the technician reads it there.  The meaning depends on the
// run the command line asked for (the silent run's statuses are its
// outcome; the other runs end with 0 whatever the tests found).
#pragma once

namespace pc {

// One line of at most 70 characters; never nullptr.
const char* TalqExitMeaning(int status, int argc, char* const* argv);

}  // namespace pc
