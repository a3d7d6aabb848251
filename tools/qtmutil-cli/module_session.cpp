/*
 * Builds the document and service link from the command-line options and shuts the link down on
 * destruction.
 */
#include "module_session.h"

namespace qtm::cli {

ModuleSession::ModuleSession(Cli& cli)
    : doc(&cli.prompts), link(cli.prompts, cli.strings), ctx{link, doc, cli.strings, cli.prompts, cli.progress}
{
    link.SetPort(1, cli.options.port);
    link.SetReplyTimeout(cli.options.timeoutMs);
    link.SetPreReadPause(std::chrono::milliseconds(cli.options.preReadWaitMs));
    link.SetFastTransfers(cli.options.fast);
    link.SetEchoMode(cli.options.echoMode);
    link.SetRs485Mode(cli.options.rs485Mode);
    link.SetTrace(cli.trace);
    doc.codePage = cli.options.codePage;
    doc.OnNewDocument();
}

ModuleSession::~ModuleSession()
{
    link.Shutdown();
}

bool ModuleSession::Open()
{
    return link.OpenPort() == 1;
}

}  // namespace qtm::cli
