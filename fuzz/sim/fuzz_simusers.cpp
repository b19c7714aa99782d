// The simulator's users file: any text either gives users (each found again by its
// password) or an error naming a line; never a crash.
#include "SimUsers.h"
#include "platform/Errors.h"

#include <cstdlib>

using namespace drevan::sim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const SimUsers users = SimUsers::parse(text);
        for (const SimUser& u : users.all()) {
            const SimUser* found = users.find(u.password);
            if (!found || found->password != u.password) std::abort();
        }
    } catch (const drevan::AppError& e) {
        if (e.message().isEmpty()) std::abort();
    }
    return 0;
}
