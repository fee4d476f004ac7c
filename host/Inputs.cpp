#include "host/Inputs.h"

#include "host/Cp1252.h"

namespace tarvisk::host {

void ReadInputs(const Options& options, MailSink& sink) {
    InitializeMail();
    for (const std::string& input : options.inputs) {
        MailReading reading;
        ReadMail(input, reading);
        for (const std::string& skipped : reading.skipped) {
            const size_t colon = skipped.rfind(": ");
            sink.Skipped(skipped.substr(0, colon), colon == std::string::npos ? "" : skipped.substr(colon + 2));
        }
        for (const MailMessage& message : reading.messages) {
            if (!sink.Message(message)) {
                return;
            }
        }
    }
    if (options.HasCommandLineMessage()) {
        sink.Message(
            {"command line", ToWindows1252(options.subject.value_or("")), ToWindows1252(options.sender.value_or(""))});
    }
}

}  // namespace tarvisk::host
