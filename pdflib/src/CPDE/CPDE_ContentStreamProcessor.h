#pragma once
// Carries the processors of a chain into content of its own stream: the
// content of form XObjects and the cells of tiling patterns. The content of
// each accepted form or pattern is parsed again, sent through the extra
// processors and a copy of this processor (so nesting to any depth is
// covered), written into a new stream of the target document, and the form
// or pattern is replaced by a new one over that stream.
#include <memory>
#include <vector>

#include "CPDE/CPDE_ElementProcessorBase.h"
#include "CPDE/CPDE_PredicateBase.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Pattern.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "FONT/FONT_ResourceContext.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"

class CPDE_Element;

class CPDE_ContentStreamProcessor : public CPDE_ElementProcessorBase {
public:
    // Every tiling pattern is rewritten.
    class ProcessAllTilingPatterns : public CPDE_PredicateBase<CPDF_Pattern> {
    public:
        bool Test(const CPDF_Pattern&) const override { return true; }
        CPDE_PredicateBase<CPDF_Pattern>* Clone() const override { return new ProcessAllTilingPatterns; }
    };

    // Forms and patterns nested deeper than this end the rewrite with 1128037
    // (a form that paints itself, for instance).
    static constexpr int kMaxNesting = 32;
    // Streams rewritten by one processor and its copies, at most (a form
    // that paints itself twice would otherwise double the work per level).
    static constexpr long kMaxRewrites = 100000;

    CPDE_ContentStreamProcessor(const GLOB_Doc& target, const GLOB_Object& streamDict, const GLOB_Object& filter,
                                const FONT_ResourceContext& context);

    void AddProcessor(const CPDE_ElementProcessorBase& processor);
    void SetFormPredicate(const CPDE_PredicateBase<CPDE_Element>& predicate);
    void SetPatternPredicate(const CPDE_PredicateBase<CPDF_Pattern>& predicate);
    void SetParserPredicate1(const CPDE_PredicateBase<CPDE_Element>& predicate);
    void SetParserFlattenPredicate(const CPDE_PredicateBase<CPDE_Element>& predicate);
    void SetParserPredicate3(const CPDE_PredicateBase<CPDE_Element>& predicate);

    void FormXObject(CPDE_Element& element) override;
    void ImageXObject(CPDE_Element& element) override;
    void InlineImage(CPDE_Element& element) override;
    void Path(CPDE_Element& element) override;
    void TextObject(CPDE_Element& element) override;
    CPDE_ElementProcessorBase* Clone() const override;

    // A copy of the state whose tiling-pattern fill (and stroke) are rewritten.
    CPDF_GraphicsState RewritePatterns(const CPDF_GraphicsState& state, bool fill, bool stroke);
    void RewriteTilingPattern(CPDF_Pattern& pattern);
    // Parses the source content through the processors and writes it into
    // `output`; `outputResources` becomes the written stream's resources.
    void RewriteContent(const GLOB_StreamData& source, const CPDF_ResourcesDict& sourceResources,
                        GLOB_StreamData& output, CPDF_ResourcesDict& outputResources);

private:
    void ProcessImage(CPDE_Element& element);

    GLOB_Doc m_target;
    std::vector<std::shared_ptr<CPDE_ElementProcessorBase>> m_processors;
    GLOB_Object m_streamDict;
    GLOB_Object m_filter;
    FONT_ResourceContext m_context;
    std::shared_ptr<CPDE_PredicateBase<CPDE_Element>> m_parserPredicate1;
    std::shared_ptr<CPDE_PredicateBase<CPDE_Element>> m_parserFlattenPredicate;
    std::shared_ptr<CPDE_PredicateBase<CPDE_Element>> m_parserPredicate3;
    std::shared_ptr<CPDE_PredicateBase<CPDE_Element>> m_formPredicate;
    std::shared_ptr<CPDE_PredicateBase<CPDF_Pattern>> m_patternPredicate;
    int m_depth = 0;
    std::shared_ptr<long> m_rewrites = std::make_shared<long>(0);
};
