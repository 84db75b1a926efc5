#pragma once

/** The maker's web addresses, in one place: the settings menu and the About overlay open them. */
namespace Links
{
    constexpr const char* webSite = "https://www.quennet-audio.com";
    constexpr const char* webSiteLabel = "quennet-audio.com";
    constexpr const char* feedbackPage = "https://www.quennet-audio.com/contact";
}
