#include "Sandbox.h"

#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

Sandbox::Sandbox (const char* prefix)
{
    auto pattern = std::string ("/tmp/") + prefix + "-XXXXXX";
    auto* made = ::mkdtemp (pattern.data());
    top = juce::File (juce::String (made != nullptr ? made : "/tmp/marnholt-sandbox-fallback"));
    home().createDirectory();
    root().createDirectory();

    ::setenv ("HOME", home().getFullPathName().toRawUTF8(), 1);
    ::setenv ("MARNHOLT_SYSTEM_ROOT", root().getFullPathName().toRawUTF8(), 1);
    ::setenv ("MARNHOLT_OPEN_COMMAND", "/bin/true", 1);
    ::unsetenv ("XDG_DOCUMENTS_DIR");
    ::unsetenv ("XDG_CONFIG_HOME");
}

Sandbox::~Sandbox()
{
    // Applications started here, and the ones they started in turn (a relaunched process, the
    // helper tool), must not outlive their home.
    TestSupport::endProcessesOfThisSandbox();

    if (std::getenv ("MARNHOLT_KEEP_SANDBOX") != nullptr)
    {
        std::fprintf (stderr, "sandbox kept: %s\n", top.getFullPathName().toRawUTF8());
        return;
    }

    // Not juce::File::deleteRecursively: it takes a socket file for a folder and leaves it, and
    // with it the folders above (and a helper tool that waits for its socket to go).
    std::error_code ignored;
    std::filesystem::remove_all (top.getFullPathName().toStdString(), ignored);
}
