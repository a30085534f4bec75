#include "tests/e2e/demo_host.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/e2e/tmux_driver.h"

namespace e2e {

std::string ShellQuote(const std::string& text) {
    std::string q = "'";
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::filesystem::path DemoHome(const std::filesystem::path& host) { return host / "c" / "QLM"; }

std::string DemoDrives(const std::filesystem::path& host) {
    return "C=" + (host / "c").string() + ",D=" + (host / "d").string();
}

TmuxSession StartOnDemo(const std::filesystem::path& host, const std::string& program) {
    return Start({.command = ShellQuote(program) + "; echo \"exit code $?\"; sleep 30",
                  .workdir = DemoHome(host).string(),
                  .env = {{"QLM_DRIVES", DemoDrives(host)}, {"TERM", "xterm-256color"}}});
}

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::filesystem::path MakeDemoHost(const std::string& prefix,
                                   std::initializer_list<const char*> parts, std::string& error) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        error = "no scratch folder";
        return {};
    }
    std::filesystem::path host = pattern;
    std::filesystem::create_directories(DemoHome(host));
    std::filesystem::create_directories(host / "d");
    const char* source = std::getenv("QLM_SOURCE_DIR");
    const char* build = std::getenv("QLM_BINARY_DIR");
    for (const char* part : parts) {
        RunResult made =
            Run({"env", std::string("QLM_BUILD=") + (build ? build : ""), "bash",
                 std::string(source ? source : ".") + "/tools/make-demo-" + part + ".sh",
                 host.string()});
        if (made.code != 0) {
            error = made.output;
            std::filesystem::remove_all(host);
            return {};
        }
    }
    return host;
}

} // namespace e2e
