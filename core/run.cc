#include "run.h"

#include <vector>

#include "failure.h"
#include "format.h"

namespace cdf {

std::string banner(std::string_view name, NameComma comma)
{
    return format("\n*** This is %s%s Version %s, Copyright (c) %s", name,
        comma == NameComma::follows ? "," : "", version, year);
}

Run::Run(std::string_view record_number_line, const RunOptions& options)
    : out(options.out_fd),
      err_(options.err_fd, 1024),
      out_fd_(options.out_fd),
      record_number_line_(record_number_line),
      block_size_(options.block_size),
      kernel_(options.kernel)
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
    Input& input = input_.emplace(name, block_size_, kernel_);
    // Writing onto the file being read would read the output back, on and on.
    if (input.is_same_file_as(out_fd_))
        throw Failure{
            format("\n\aError: input file \"%s\" is also the output file!\nAbnormal program termination.\n\n",
                name)};
    return input;
}

int Run::answer(const Command& command, const About& about)
{
    out.use_platform_line_ends();
    err_.use_platform_line_ends();
    if (command.request == Request::help) {
        out.write(about.help);
    } else if (command.request == Request::version) {
        out.write(format("%s %s\n", about.name, version));
    } else {
        list_fields(command.operands.front(), about);
    }
    return 0;
}

// Lists the fields of the first data line, numbered as the tool numbers
// them; the last, which no separator follows, is marked.
void Run::list_fields(const std::string& name, const About& about)
{
    Input& input = open(name);
    const Record* data = input.next_record(Reading::data_lines);
    if (data == nullptr)
        throw Failure{format("\n\aNo data line (one that begins with D,\") in input file \"%s\"!\nAbnormal "
                             "program termination.\n\n",
            name)};
    // The record as the tool's own reading gives it for that line.
    std::string text;
    if (about.reading == Reading::keep_first)
        text.append("D").append(data->text().substr(0, record_max - 1));
    else
        text.append(data->text());
    std::vector<std::uint64_t> separator_starts;
    Record record = record_of_text(text, separator_starts, data->number()).from(about.field_start);
    for (FieldNumber n = 1;; ++n) {
        out.write(format("%i: ", n));
        try {
            Line line(out);
            line.text(record.field(n));
            line.end();
        } catch (const MissingField& last) {
            out.write(last.rest.substr(0, last.rest.find('\n')));
            out.write("   (the last field, which can't be taken)\n");
            return;
        }
    }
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
        note(format("ERROR! Contact Author! loc is NULL!, c is %i\nCDFLINE is: %s\n", missing.number,
                 missing.rest)
            + format(record_number_line_, missing.record));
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
