#include "run.h"

#include "failure.h"
#include "field.h"

namespace cdf {

std::string banner(std::string_view name)
{
    std::string text = "\n*** This is ";
    text += name;
    text += " Version ";
    text += version;
    text += ", Copyright (c) ";
    text += year;
    return text;
}

bool answer_help_or_version(Run& run, int argc, char* argv[], std::string_view name, std::string_view help)
{
    if (argc != 2)
        return false;
    std::string_view option = argv[1];
    if (option == "--help") {
        run.out.write(help);
    } else if (option == "--version") {
        run.out.write(name);
        run.out.write(" ");
        run.out.write(version);
        run.out.write("\n");
    } else {
        return false;
    }
    return true;
}

Run::Run(CountLine count_line, const RunOptions& options)
    : out(options.out_fd),
      err_(options.err_fd, 1024),
      count_line_(count_line),
      block_size_(options.block_size)
{
}

void Run::note(std::string_view text)
{
    try {
        err_.write(text);
        err_.flush();
    } catch (const Failure&) {
    }
}

Input& Run::open(const std::string& name)
{
    return input_.emplace(name, block_size_);
}

int Run::execute(const std::function<int()>& body)
{
    int status;
    try {
        status = body();
    } catch (const Failure& failure) {
        note(failure.message);
        status = 1;
    } catch (const MissingField& missing) {
        std::string message = "ERROR! Contact Author! loc is NULL!, c is ";
        message += std::to_string(missing.number);
        message += "\nCDFLINE is: ";
        message += missing.rest;
        message += "\n";
        message += count_line_.label;
        message += std::to_string(records);
        message += count_line_.end;
        note(message);
        status = 1;
    }
    try {
        out.close();
    } catch (const Failure& failure) {
        note(failure.message);
        status = 1;
    }
    input_.reset();
    return status;
}

} // namespace cdf
