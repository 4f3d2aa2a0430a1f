// XMLENV parse of a 1 MB configuration-like document beside tinyxml2 parsing the same text.
#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include <string>

#include "serialisation/SERI/CXMLENVParser.h"

namespace {

// Objects as the XMLENV writer lays them out: class elements with id and version, simple
// values, collections of "e" items and nested objects, CR LF after every line.
const std::string& document()
{
    static const std::string text = [] {
        std::string t = "<?xml version=\"1.0\"?>\r\n<root>\r\n";
        for (int i = 0; t.size() < 1024 * 1024; ++i) {
            const std::string n = std::to_string(i);
            t += "<CCmdComposite ID=\"" + n + "\" VERSION=\"1\">\r\n<Commands>\r\n";
            t += "<Element v=\"CCmdMsg\">\r\n<Message v=\"CMsgUMSMoveToWindow\">\r\n";
            t += "<Speed>" + std::to_string(i * 37 % 1200) + " </Speed>\r\n";
            t += "<Window>NeedleUp</Window>\r\n<Timeout>2.500000e+02 </Timeout>\r\n";
            t += "</Message>\r\n</Element>\r\n</Commands>\r\n<Values>\r\n";
            for (int k = 0; k < 6; ++k) t += "<e>" + std::to_string(i + k) + " </e>\r\n";
            t += "</Values>\r\n<Name>Script step " + n + " of the start-up sequence</Name>\r\n";
            t += "</CCmdComposite>\r\n";
        }
        t += "</root>\r\n";
        return t;
    }();
    return text;
}

void BM_XMLENVParser(benchmark::State& state)
{
    const std::string& text = document();
    SERI::CXMLENVParser parser;
    for (auto _ : state) {
        SERI::CXMLENVElement* top = parser.parse(text.data(), static_cast<std::int32_t>(text.size()));
        if (top == nullptr) state.SkipWithError("document did not parse");
        benchmark::DoNotOptimize(top);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_XMLENVParser)->Unit(benchmark::kMillisecond);

void BM_TinyXml2(benchmark::State& state)
{
    const std::string& text = document();
    tinyxml2::XMLDocument doc;
    for (auto _ : state) {
        if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) state.SkipWithError("document did not parse");
        benchmark::DoNotOptimize(doc.RootElement());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TinyXml2)->Unit(benchmark::kMillisecond);

}  // namespace
