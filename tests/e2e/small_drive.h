#pragma once
// A drive of 1 MiB for the end-to-end tests: a tmpfs mounted for the test and given a
// free drive letter in the prefix's dosdevices, so that a drive fills up for real.

#include <string>

class SmallDrive {
  public:
    // Mounting needs root: without it, or without a free letter, `letter()` is 0 and
    // `reason()` says why.
    SmallDrive();
    ~SmallDrive();
    SmallDrive(const SmallDrive&) = delete;
    SmallDrive& operator=(const SmallDrive&) = delete;

    char letter() const { return letter_; }
    // "T:\".
    std::string root() const { return std::string(1, letter_) + ":\\"; }
    const std::string& reason() const { return reason_; }

  private:
    char letter_ = 0;
    std::string link_;
    std::string mount_;
    std::string reason_;
};
