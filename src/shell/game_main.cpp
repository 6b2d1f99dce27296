#include "shell/game_main.h"

#include <string>

#include "shell/game_loop.h"
#include "game/game.h"

namespace bw {

int gameMain(int argc, const char* const* argv, const MapPlaces& places, const PlatformOpener& open, FILE* out,
             FILE* err) {
    CommandLine cl = parseCommandLine(argc, argv);
    switch (cl.action) {
        case CommandAction::Help:
            std::fputs(helpText().c_str(), out);
            return 0;
        case CommandAction::Version:
            std::fputs(versionText().c_str(), out);
            return 0;
        case CommandAction::UsageError:
            std::fprintf(err, "BURNWATCH: %s; %s\n", cl.error.c_str(), usageLine().c_str());
            return 2;
        case CommandAction::Play:
            break;
    }

    // Where no map is found the game still starts, shows its title and ends
    // after it with the map-missing message; the reset tries the first place.
    MapSearch search = findMap(cl.options, places);
    std::string mapPath = search.path.empty() ? search.looked.front() : search.path;
    std::string notFound =
        "BURNWATCH: " + mapNotFoundText(search.path.empty() ? search.looked : std::vector<std::string>{mapPath});

    char error[512] = {};
    std::unique_ptr<Platform> platform = open(cl.options, error, sizeof error);
    if (!platform) {
        std::fprintf(err, "%s\n", error);
        return 1;
    }
    // The game context is large and lives for the whole run.
    auto game = std::make_unique<Game>(*platform);
    game->mapPath = mapPath.c_str();
    game->mapNotFound = notFound.c_str();
    int code = runProgram(*game);
    game.reset();
    platform.reset();
    return code;
}

}  // namespace bw
