// A damaged file whose stream parameters lead back to the stream (here its
// DecodeParms is the catalog, which holds the stream): reading the stream
// ends in a clear error instead of copying the parameters without end.
#include "../../../platform/host/tests/HOST/HOST_DrawTestPdf.h"
#include "../GLOB/GLOB_TestUtil.h"
#include "COSF_TestSupport.h"

TEST_F(COSF_Test, StreamWhoseParametersLeadBackToItFailsClearly) {
    std::string path = m_folder.File("cycle.pdf");
    COSF_WriteBytes(path, HOST_MakePdf({
                              "<< /Type /Catalog /Pages 2 0 R /VORN_Data 3 0 R >>",
                              "<< /Type /Pages /Kids [] /Count 0 >>",
                              HOST_Stream("abc", " /Filter /FlateDecode /DecodeParms 1 0 R"),
                          }));
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Open(COSF_Spec(path), 0, "");
    GLOB_Object stream = doc.GetRoot().Get("VORN_Data");
    ASSERT_EQ(stream.GetType(), GLOB_TypeStream);
    std::string message;
    EXPECT_EQ(ThrownCode([&] { stream.GetStreamData(); }, &message), 1127007) << message;
    EXPECT_NE(message.find("damaged"), std::string::npos);
    doc.Close();
}
