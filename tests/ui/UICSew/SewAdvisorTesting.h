// The advisor file of the sewing UI's tests: two fabrics, three techniques, written as the
// object writer writes "SewOrvissa1.xml".
#pragma once

#include <string>
#include <vector>

namespace sew_advisor_testing {

struct Value {
    int id;
    std::string text;  // as the file holds it, "3 " or "2.5"
};

inline std::string technique(const std::string& label, const std::string& image, const std::string& help,
                             const std::vector<Value>& values)
{
    std::string text = "<Element v=\"CTechnic\"><CTechnic ID=\"0\" VERSION=\"0\"><Label>" + label + "</Label><Image>" + image +
                       "</Image><Help>" + help + "</Help><Parameters v=\"ParameterSet\"><ParameterSet ID=\"0\" VERSION=\"0\"><Content>";
    for (const Value& v : values) {
        text += "<Element v=\"Parameter\"><ID>" + std::to_string(v.id) + " </ID><Def>" + v.text + "</Def></Element>";
    }
    return text + "</Content></ParameterSet></Parameters></CTechnic></Element>\r\n";
}

inline std::string fabric(const std::string& label, const std::string& image, const std::string& help,
                          const std::vector<std::string>& techniques)
{
    std::string text = "<Element v=\"Fabric\"><Fabric ID=\"0\" VERSION=\"0\"><Label>" + label + "</Label><Image>" + image +
                       "</Image><Help>" + help + "</Help><Technics>\r\n";
    for (const std::string& t : techniques) text += t;
    return text + "</Technics></Fabric></Element>\r\n";
}

inline std::string advisor(const std::vector<std::string>& fabrics)
{
    std::string text = "<root>\r\n<SewOrvissa ID=\"1\" VERSION=\"0\">\r\n<Fabrics>\r\n";
    for (const std::string& f : fabrics) text += f;
    return text + "</Fabrics>\r\n</SewOrvissa>\r\n</root>\r\n";
}

// Cotton: seam (stitch 1: width 0.5, length 1.2, tension 0.45), hem (stitch 2, and KMT_SPI 646
// = 30, which apply leaves alone); jersey: stretch seam (stitch 3, length 9.0, beyond the machine's
// range in the tests).
inline std::string twoFabricsThreeTechniques()
{
    return advisor({fabric("Cotton", "", "w0326",
                           {technique("Seam", "", "w0219", {{43, "1 "}, {215, "0.5"}, {216, "1.2"}, {14, "0.45"}}),
                            technique("Hem", "", "", {{43, "2 "}, {646, "30 "}})}),
                    fabric("Jersey", "", "", {technique("Stretch seam", "", "", {{43, "3 "}, {216, "9.0"}})})});
}

}  // namespace sew_advisor_testing
