// A stand-in `lp` on the PATH for one test: a shell script that plays the print spooler, and
// the caller's PATH back afterwards. VIGILOR_LPT1 is cleared, so "LPT1" reaches the spooler.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "tests/platform/temp_dir.h"

namespace vigilor::testing {

class StandInSpooler {
  public:
    explicit StandInSpooler(const std::string& script) {
        const auto lp = dir_ / "lp";
        std::ofstream(lp) << "#!/bin/sh\n" << script << "\n";
        ::chmod(lp.c_str(), 0755);
        const char* old = std::getenv("PATH");
        saved_ = old ? old : "";
        ::setenv("PATH", (dir_.path().string() + ":" + saved_).c_str(), 1);
        ::unsetenv("VIGILOR_LPT1");
    }
    ~StandInSpooler() { ::setenv("PATH", saved_.c_str(), 1); }
    StandInSpooler(const StandInSpooler&) = delete;
    StandInSpooler& operator=(const StandInSpooler&) = delete;

  private:
    TempDir dir_;
    std::string saved_;
};

}  // namespace vigilor::testing
