#include "family_option.h"

#include "probes/name_lookup.h"

namespace corvane::cli {

Args takeFamilyOption(const Args& args) {
    Args rest;
    for (const std::string& a : args) {
        if (a == "-4") setPreferredFamily(FamilyPreference::IPv4);
        else if (a == "-6") setPreferredFamily(FamilyPreference::IPv6);
        else rest.push_back(a);
    }
    return rest;
}

} // namespace corvane::cli
