// The help topics of the business hours form: the form's own (every day box uses it) and its
// fields'. tools/mkhelp checks them against the help file both ways at build time: keep one
// "constexpr int name = N;" a line.
#pragma once

namespace vigilor::siteconfig::help_topic {

constexpr int company_name = 12;
constexpr int administrator_name = 13;
constexpr int peak_from = 14;
constexpr int peak_to = 15;
constexpr int onsite_from = 16;
constexpr int onsite_to = 17;
constexpr int onsite_response = 18;
constexpr int offsite_response = 19;
constexpr int business_hours_form = 44;

}  // namespace vigilor::siteconfig::help_topic
