// tavelo-server: the Warehouse API server. main only reads the command line
// and hands over to app::run.
#include "app/app.h"
#include "app/config.h"

#include <cstdio>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    using namespace tavelo::app;
    const Environment env = Environment::from_process();
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    auto line = parse_command_line(args, env);
    if (!line) {
        std::fprintf(stderr, "tavelo-server: %s\n", line.error().c_str());
        return 2;
    }
    if (line->action == CommandLine::Action::ShowHelp) {
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    }
    return run(line->config, stdout, stderr);
}
