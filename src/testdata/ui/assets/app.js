// Shows what the shell gives the page: the bridge, persistent local storage
// and access to a Warehouse API over plain HTTP.
const show = (id, text) => {
  document.querySelector(`[data-testid="${id}"]`).textContent = text;
};

show("bridge", "__tavelo" in window ? "có" : "không");

const launches = Number(localStorage.getItem("tk.testLaunches") ?? "0") + 1;
localStorage.setItem("tk.testLaunches", String(launches));
show("launch-count", String(launches));

const apiUrl = (localStorage.getItem("tk.apiUrl") ?? "http://127.0.0.1:3000").trim().replace(/\/+$/, "");
fetch(`${apiUrl}/health`)
  .then((response) => response.json())
  .then((body) => show("server-status", body.ok === true ? "đang hoạt động" : "không kết nối được"))
  .catch(() => show("server-status", "không kết nối được"));
