/*
 * Every read runs the mail initialization first, then feeds path's messages to sink.
 */
#include "mail/MailFiles.h"

#include "mail/MailReader.h"

namespace tarvisk::mail {

void MailFiles::Read(const std::string& path, MailSink& sink) {
    InitializeMail();
    ReadMail(path, sink);
}

}  // namespace tarvisk::mail
