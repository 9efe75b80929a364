#include "installer/system_identity.h"

std::uint32_t system_bit(const SystemVersion& version) {
    switch (version.platform) {
    case 0:
        return system_win32s;
    case 1:
        if (version.major != 4)
            return system_other;
        if (version.minor < 10)
            return system_windows_95;
        return version.minor < 90 ? system_windows_98 : system_windows_me;
    case 2:
        if (version.major <= 3)
            return system_windows_nt3;
        if (version.major == 4)
            return system_windows_nt4;
        if (version.major == 5 && version.minor == 0)
            return system_windows_2000;
        if (version.major == 5 && version.minor == 1)
            return system_windows_xp;
        return system_other;
    default:
        return system_other;
    }
}

String system_name(const SystemVersion& version) {
    String name("Windows ");
    const char* known = nullptr;
    switch (system_bit(version)) {
    case system_windows_95:
        known = "95";
        break;
    case system_windows_98:
        known = "98";
        break;
    case system_windows_me:
        known = "ME";
        break;
    case system_windows_2000:
        known = "2000";
        break;
    case system_windows_xp:
        known = "XP";
        break;
    default:
        break;
    }
    // The others by their numbers, as each platform's line names them.
    static const char* const numbered[] = {"%u.%u", "9x %u.%u", "NT %u.%u"};
    if (known != nullptr)
        name.append(known);
    else if (version.platform <= 2)
        name.append_format(numbered[version.platform], version.major, version.minor);
    if (version.service_pack.first_char() != ' ')
        name.append(' ');
    name.append(version.service_pack);
    name.trim_right();
    return name;
}

bool is_nt(const SystemVersion& version) {
    return version.platform == 2;
}
