#pragma once

#include <functional>
#include <string>

namespace pellomar {

// The two pieces of start-up work. Stateless apart from what it is given.
class AppStartRepository {
  public:
    // `initSp` opens the key-value store (the settings store's SpStorage in
    // the program) and says whether that worked. `configDir` is where the
    // five label files are read from; empty means the copies built into the
    // program.
    explicit AppStartRepository(std::function<bool()> initSp, std::string configDir = {});

    // Opens the key-value store. False when it could not be opened.
    bool initSp() const;
    // Has the label registry load its five files in the start-up order:
    // DV iOS, DV Android, SL iOS, SL Android, BK iOS (there is no BK Android
    // file). False as soon as one cannot be read; a readable file with bad
    // content is no failure (the registry keeps what it could register).
    bool initLogParseConfig() const;

  private:
    std::function<bool()> m_initSp;
    std::string m_configDir;
};

}  // namespace pellomar
