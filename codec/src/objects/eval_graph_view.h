// The evaluation graph of a dynamic block as the document keeps it, from the
// graph record the DWG and DXF readers decode.
#pragma once

#include <cstddef>

#include "kestrand/objects/cad_object.h"
#include "kestrand/objects/dynamic_block_records.h"

namespace kestrand {

inline EvalGraph eval_graph_of(const EvaluationGraph& graph) {
  EvalGraph out;
  out.counter_96 = graph.value96;
  out.counter_97 = graph.value97;
  out.nodes.reserve(graph.nodes.size());
  for (const EvaluationGraphNode& node : graph.nodes) {
    EvalGraphNode n;
    n.handle = node.object;
    n.index = node.node_index;
    n.flags = node.node_word93;
    n.next = node.node_word95;
    n.in_edges[0] = node.edge_ids[0];
    n.in_edges[1] = node.edge_ids[1];
    n.out_edges[0] = node.edge_ids[2];
    n.out_edges[1] = node.edge_ids[3];
    n.flag_290 = node.flag290;
    out.nodes.push_back(n);
  }
  out.edges.reserve(graph.edges.size());
  for (const EvaluationGraphEdge& edge : graph.edges) {
    EvalGraphEdge e;
    e.index = edge.words[0];
    e.value_a = edge.words[1];
    e.value_b = edge.words[2];
    e.from = edge.words[3];
    e.to = edge.words[4];
    for (std::size_t i = 0; i < 5; ++i) e.further[i] = edge.words[5 + i];
    out.edges.push_back(e);
  }
  return out;
}

}  // namespace kestrand
