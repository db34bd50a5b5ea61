#include "entry.h"

#include "platform/forms/application.h"
#include "platform/system/exception.h"
#include "ui/unit1.h"

namespace tf::app {

int runEntry(TApplication& application,
             const std::function<void(TApplication&)>& createForms) noexcept {
    try {
        try {
            application.initialize();
            createForms(application);
            application.run();
        } catch (const Exception& failure) {
            // Shown as it is, EAbort included: at start-up nothing is silent.
            application.showException(failure);
        } catch (...) {
            // Anything that is not an Exception gets a box without text.
            try {
                throw Exception(std::string());
            } catch (const Exception& plain) {
                application.showException(plain);
            }
        }
    } catch (...) {
        // The error display itself failed; nothing is left to show it with.
    }
    return 0;
}

int entryFunction(TApplication& application) noexcept {
    return runEntry(application, [](TApplication& app) { app.createForm(Form1); });
}

}  // namespace tf::app
