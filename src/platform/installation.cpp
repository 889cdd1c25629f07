#include "platform/installation.h"

namespace {
InstallationSettings current;
}

void loadInstallationSettings() {
    current = InstallationSettings{};
}
const InstallationSettings& installation() {
    return current;
}
InstallationSettings& installationForTests() {
    return current;
}
