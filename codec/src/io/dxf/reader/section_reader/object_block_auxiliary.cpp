// The evaluation graph and the small companion records of dynamic blocks:
// representation data and purge preventer, proxy node, grip expression and
// the parameter dependency body.
#include "io/dxf/reader/section_reader/object_block_bodies.h"
#include "io/dxf/reader/section_reader/group_values.h"
#include "io/dxf/reader/section_reader/object_block_elements.h"

namespace kestrand {
namespace {

std::int32_t graph_int(const CollectedPair& pair) { return collected_int32(pair.text).value_or(0); }

bool codes_at(const std::vector<CollectedPair>& list, std::size_t at, std::initializer_list<std::int32_t> codes) {
  std::size_t i = at;
  for (std::int32_t code : codes) {
    if (list[i++].code != code) return false;
  }
  return true;
}

// Nodes and edges are told apart by the codes of their heads: a node is
// 91 93 95 360 and four values, an edge 92 93 94 91 91 and five values.
EvaluationGraph read_evaluation_graph(const PairsBySubclass& pairs) {
  constexpr std::string_view kMarker = "AcDbEvalGraph";
  EvaluationGraph graph;
  if (const std::vector<CollectedPair>* list = pairs.list(kMarker)) {
    const std::size_t n = list->size();
    std::size_t p = 0;
    while (p < n) {
      if (p + 7 < n && codes_at(*list, p, {91, 93, 95, 360})) {
        EvaluationGraphNode node;
        node.node_index = graph_int((*list)[p]);
        node.node_word93 = graph_int((*list)[p + 1]);
        node.node_word95 = graph_int((*list)[p + 2]);
        node.object = parse_hex_u64((*list)[p + 3].text);
        for (std::size_t i = 0; i < 4; ++i) node.edge_ids[i] = graph_int((*list)[p + 4 + i]);
        graph.nodes.push_back(node);
        p += 8;
      } else if (p + 9 < n && codes_at(*list, p, {92, 93, 94, 91, 91})) {
        EvaluationGraphEdge edge;
        for (std::size_t i = 0; i < 10; ++i) edge.words[i] = graph_int((*list)[p + i]);
        graph.edges.push_back(edge);
        p += 10;
      } else {
        ++p;
      }
    }
  }
  graph.value96 = pairs.last_int32(kMarker, 96);
  graph.value97 = pairs.last_int32(kMarker, 97);
  return graph;
}

std::int16_t low_word(std::int32_t value) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(value)); }

}  // namespace

std::optional<DynamicBlockBody> read_block_auxiliary_body(const PairsBySubclass& pairs, std::string_view type_name,
                                                          std::string_view marker) {
  if (type_name == "ACAD_EVALUATION_GRAPH") return read_evaluation_graph(pairs);
  if (type_name == "ACDB_BLOCKREPRESENTATION_DATA" || type_name == "ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION") {
    RepresentationData out;
    out.value70 = low_word(pairs.last_int32(marker, 70));
    out.handle340 = pairs.last_handle(marker, 340);
    return out;
  }
  if (type_name == "ACDB_DYNAMICBLOCKPROXYNODE") return ProxyNode{read_eval_expr(pairs)};
  if (type_name == "BLOCKGRIPLOCATIONCOMPONENT") {
    GripExpression out;
    out.expr = read_eval_expr(pairs);
    out.value91 = pairs.last_int32("AcDbBlockGripExpr", 91);
    out.text300 = pairs.last_string("AcDbBlockGripExpr", 300);
    return out;
  }
  if (type_name == "BLOCKPARAMDEPENDENCYBODY" || type_name == "ACDBBLOCKPARAMDEPENDENCYBODY") {
    ParameterDependencyBody out;
    out.assoc_word = low_word(pairs.last_int32("AcDbAssocDependencyBody", 90));
    out.dim_word = low_word(pairs.last_int32("AcDbImpAssocDimDependencyBodyBase", 90));
    out.text1 = pairs.last_string("AcDbImpAssocDimDependencyBodyBase", 1);
    out.param_word = low_word(pairs.last_int32("AcDbBlockParameterDependencyBody", 90));
    return out;
  }
  return std::nullopt;
}

}  // namespace kestrand
