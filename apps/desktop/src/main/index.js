document.getElementById("app").textContent = "Oskra";
